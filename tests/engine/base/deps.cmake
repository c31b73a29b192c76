target_link_libraries(${area}_tests PRIVATE engine_base)
