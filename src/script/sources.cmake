# Simplified/Traditional conversion over OpenCC; the lazy conversion of pages; the window's commands.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PageScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptConverter.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ScriptCommand.cpp
  )
endif()
