target_link_libraries(${area}_tests PRIVATE engine_ui engine_gfx engine_testing engine_core engine_io)
# The pixel tests draw on the headless surface (absent from a build without device backends).
if(TARGET engine_render)
  target_link_libraries(${area}_tests PRIVATE engine_render)
endif()
