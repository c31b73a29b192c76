target_link_libraries(${name} PRIVATE engine_render engine_gfx engine_testing engine_core)
