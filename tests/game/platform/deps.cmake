# Against a real JVM: the test shells' jars and the libjvm path come in as definitions.
target_link_libraries(${area}_tests PRIVATE game engine)
add_dependencies(${area}_tests garage_shell_jars)
target_compile_definitions(${area}_tests PRIVATE
  GARAGE_SHELL_JAR="${GARAGE_SHELL_JAR}"
  GARAGE_TEST_SHELL_JAR="${GARAGE_TEST_SHELL_JAR}"
  GARAGE_MISSING_SHELL_JAR="${GARAGE_MISSING_SHELL_JAR}"
  GARAGE_LIBJVM="${GARAGE_LIBJVM}")
target_sources(${area}_tests PRIVATE $<TARGET_OBJECTS:jvm_sanitizer_options>)
