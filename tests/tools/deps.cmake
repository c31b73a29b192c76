target_link_libraries(${area}_tests PRIVATE tools_checker tools_baker)
target_compile_definitions(${area}_tests PRIVATE
  GARAGE_MANIFEST_FILE="${GARAGE_MANIFEST}"
  GARAGE_RESOURCES_DIR="${GARAGE_RESOURCES}"
  GARAGE_SCRAMBLE_TOOL="$<TARGET_FILE:resource-scramble>"
  GARAGE_BAKER_TOOL="$<TARGET_FILE:resource-baker>"
  GARAGE_BAKE_ON=$<BOOL:${GARAGE_HAS_BAKED_SET}>)
add_dependencies(${area}_tests resource-scramble resource-baker)
if(GARAGE_BAKE)
  add_dependencies(${area}_tests bake_resources)
endif()
