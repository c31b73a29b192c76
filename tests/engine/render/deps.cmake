target_link_libraries(${area}_tests PRIVATE engine_render engine_ui engine_gfx engine_testing engine_core engine_io)
target_link_libraries(${area}_tests PRIVATE game)
