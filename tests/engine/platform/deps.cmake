target_link_libraries(${area}_tests PRIVATE engine_platform)
add_dependencies(${area}_tests garage_shell_jars)
target_compile_definitions(${area}_tests PRIVATE
  GARAGE_TEST_SHELL_JAR="${GARAGE_TEST_SHELL_JAR}"
  GARAGE_MISSING_SHELL_JAR="${GARAGE_MISSING_SHELL_JAR}"
  GARAGE_EAGER_SHELL_JAR="${GARAGE_EAGER_SHELL_JAR}")
target_sources(${area}_tests PRIVATE $<TARGET_OBJECTS:jvm_sanitizer_options>)
