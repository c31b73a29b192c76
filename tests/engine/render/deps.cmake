# The scene tests draw the game's own scenes: the game first, so that the engine's code the
# game carries is not linked in a second time.
target_link_libraries(${area}_tests PRIVATE game engine)
