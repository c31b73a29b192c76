# Scene tests of the showroom and the lucky wheel, over the baked set, with the recording
# Java shell (rewarded videos are answered by it) in a real JVM.
target_link_libraries(${area}_tests PRIVATE game engine)
add_dependencies(${area}_tests garage_shell_jars)
target_include_directories(${area}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/platform)
target_sources(${area}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/platform/ShellFixture.cpp)
target_compile_definitions(${area}_tests PRIVATE
  GARAGE_SHELL_JAR="${GARAGE_SHELL_JAR}"
  GARAGE_TEST_SHELL_JAR="${GARAGE_TEST_SHELL_JAR}"
  GARAGE_MISSING_SHELL_JAR="${GARAGE_MISSING_SHELL_JAR}"
  GARAGE_LIBJVM="${GARAGE_LIBJVM}")
target_sources(${area}_tests PRIVATE $<TARGET_OBJECTS:jvm_sanitizer_options>)
