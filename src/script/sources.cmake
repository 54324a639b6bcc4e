target_sources(pagelark_core PRIVATE
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
  )
endif()
