target_link_libraries(${area}_tests PRIVATE game engine)
# The coin video's tests answer the ad calls from the recording shell in a real JVM: they
# share the platform tests' shell helpers.
add_dependencies(${area}_tests garage_shell_jars)
target_sources(${area}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/platform/ShellFixture.cpp
                                     $<TARGET_OBJECTS:jvm_sanitizer_options>)
target_include_directories(${area}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/platform)
target_compile_definitions(${area}_tests PRIVATE
  GARAGE_SHELL_JAR="${GARAGE_SHELL_JAR}"
  GARAGE_TEST_SHELL_JAR="${GARAGE_TEST_SHELL_JAR}"
  GARAGE_MISSING_SHELL_JAR="${GARAGE_MISSING_SHELL_JAR}"
  GARAGE_LIBJVM="${GARAGE_LIBJVM}")
