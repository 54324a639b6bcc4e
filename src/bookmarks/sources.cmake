target_sources(pagelark_core PRIVATE
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TFrmConfim.cpp
  )
endif()
