target_link_libraries(${area}_tests PRIVATE game engine)
