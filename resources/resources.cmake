# The sounds and speaker glyphs: a small tool draws and synthesises them at build time,
# then rcc compiles them, with a copy of quillon.qrc, into QUILLON_RESOURCE_SOURCES.
# Included by the directory that builds the window library (custom command outputs are
# only seen by targets of the same directory).
set(QUILLON_RESOURCE_DIR ${CMAKE_CURRENT_BINARY_DIR}/resources)
set(QUILLON_GENERATED_RESOURCES
  ${QUILLON_RESOURCE_DIR}/beep.wav ${QUILLON_RESOURCE_DIR}/pop.wav
  ${QUILLON_RESOURCE_DIR}/snap.wav ${QUILLON_RESOURCE_DIR}/type.wav
  ${QUILLON_RESOURCE_DIR}/spkfull.png ${QUILLON_RESOURCE_DIR}/spkhalf.png
  ${QUILLON_RESOURCE_DIR}/spkmute.png ${QUILLON_RESOURCE_DIR}/camera.png)

add_executable(make_resources ${PROJECT_SOURCE_DIR}/resources/generator/MakeResources.cpp)
target_link_libraries(make_resources PRIVATE Qt6::Gui)
# A build tool, not part of the program: keep it out of bin/.
set_target_properties(make_resources PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

file(MAKE_DIRECTORY ${QUILLON_RESOURCE_DIR})
add_custom_command(
  OUTPUT ${QUILLON_GENERATED_RESOURCES}
  COMMAND make_resources ${QUILLON_RESOURCE_DIR}
  DEPENDS make_resources
  COMMENT "Making the sounds and speaker glyphs"
  VERBATIM)

configure_file(${PROJECT_SOURCE_DIR}/resources/quillon.qrc ${QUILLON_RESOURCE_DIR}/quillon.qrc COPYONLY)
qt6_add_resources(QUILLON_RESOURCE_SOURCES ${QUILLON_RESOURCE_DIR}/quillon.qrc)
