# Against a real JVM: the test shells' jars and the libjvm path come in as definitions. The
# launcher test runs `java` on the game library, the launcher jar and the baked resources.
target_link_libraries(${area}_tests PRIVATE game engine)
add_dependencies(${area}_tests garage_shell_jars)
if(GARAGE_BAKE)
  add_dependencies(${area}_tests bake_resources)
endif()
# An instrumented game library needs the sanitizer runtime preloaded into `java`.
set(GARAGE_ASAN_RUNTIME "")
if(GARAGE_SANITIZE)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(runtime_name libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so)
  else()
    set(runtime_name libasan.so)
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_name}
                  OUTPUT_VARIABLE GARAGE_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${GARAGE_ASAN_RUNTIME}" OR NOT EXISTS "${GARAGE_ASAN_RUNTIME}")
    set(GARAGE_ASAN_RUNTIME "")
  endif()
endif()
target_compile_definitions(${area}_tests PRIVATE
  GARAGE_SHELL_JAR="${GARAGE_SHELL_JAR}"
  GARAGE_TEST_SHELL_JAR="${GARAGE_TEST_SHELL_JAR}"
  GARAGE_MISSING_SHELL_JAR="${GARAGE_MISSING_SHELL_JAR}"
  GARAGE_EAGER_SHELL_JAR="${GARAGE_EAGER_SHELL_JAR}"
  GARAGE_LAUNCHER_JAR="${GARAGE_LAUNCHER_JAR}"
  GARAGE_LIBJVM="${GARAGE_LIBJVM}"
  GARAGE_JAVA="${GARAGE_JAVA_HOME}/bin/java"
  GARAGE_GAME_LIBRARY_DIR="$<TARGET_FILE_DIR:game>"
  GARAGE_RESOURCES="${CMAKE_BINARY_DIR}/resources"
  GARAGE_ASAN_RUNTIME="${GARAGE_ASAN_RUNTIME}")
target_sources(${area}_tests PRIVATE $<TARGET_OBJECTS:jvm_sanitizer_options>)
