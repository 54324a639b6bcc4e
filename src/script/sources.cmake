# Simplified/Traditional conversion over OpenCC.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ScriptConverter.cpp
)
