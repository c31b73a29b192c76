target_link_libraries(${area}_tests PRIVATE engine_ui engine_render engine_gfx engine_testing engine_core engine_io)
