target_link_libraries(${area}_tests PRIVATE engine_physics engine_testing engine_core)
