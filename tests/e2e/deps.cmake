target_link_libraries(${area}_tests PRIVATE engine_base)
target_compile_definitions(${area}_tests PRIVATE GARAGE_RUNNER="$<TARGET_FILE:garage>")
add_dependencies(${area}_tests garage)
target_sources(${area}_tests PRIVATE $<TARGET_OBJECTS:jvm_sanitizer_options>)
# The runner's input and statistics, tested in process.
target_sources(${area}_tests PRIVATE ${PROJECT_SOURCE_DIR}/desktop/LineInput.cpp
  ${PROJECT_SOURCE_DIR}/desktop/Signals.cpp ${PROJECT_SOURCE_DIR}/desktop/FrameStats.cpp
  ${PROJECT_SOURCE_DIR}/desktop/FramePacer.cpp)
# The monkey's events and checks, tested in process.
target_sources(${area}_tests PRIVATE ${PROJECT_SOURCE_DIR}/desktop/MonkeyEvents.cpp
  ${PROJECT_SOURCE_DIR}/desktop/RecordInvariants.cpp ${PROJECT_SOURCE_DIR}/desktop/Monkey.cpp
  ${PROJECT_SOURCE_DIR}/desktop/BookingChecks.cpp)
target_link_libraries(${area}_tests PRIVATE engine_testing)
# The play-through reads the saved game's database itself after the runner has ended.
find_package(SQLite3 REQUIRED)
target_link_libraries(${area}_tests PRIVATE SQLite::SQLite3)
