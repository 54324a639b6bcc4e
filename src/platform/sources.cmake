# Thin layers over the libraries and the desktop.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AppPaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AvailableMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BookBytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BookTextCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ByteText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharsetBytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharsetToBookText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Cp936Codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HugePages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MappedRanges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NativePath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegularFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StepTrace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminationWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WholeFile.cpp
)
# Fonts and icons.
target_sources(pagelark_drawing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FontSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IconFactory.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HandOverConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageBoxes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModalDialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
  )
endif()
