target_link_libraries(${name} PRIVATE engine_testing engine_core)
