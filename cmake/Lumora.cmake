# Shared helpers: sources are found by glob so that a new file needs no edit here.

# lumora_sources(<var> <dir>...) collects .cpp/.h files below each dir.
function(lumora_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Qt headers are heavy: one precompiled header for every target that uses Qt.
# lumora_pch(<target> [REUSE_FROM <other>]) shares the other target's header when the compile
# flags agree (same sanitizers, same position-independence), which saves compiling it again.
function(lumora_pch target)
  cmake_parse_arguments(P "" "REUSE_FROM" "" ${ARGN})
  if(P_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${P_REUSE_FROM})
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QVariant> <QtCore/QVariantMap>
    <QtCore/QList> <QtCore/QHash> <QtCore/QDateTime> <QtCore/QJsonDocument>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QTimer> <QtCore/QPointer>
    <functional> <memory> <optional> <string> <vector> <map>)
endfunction()

# lumora_unity(<target>): compiles the target's sources in batches (LUMORA_UNITY_BATCH files a
# batch) when LUMORA_UNITY is on. A source that cannot share a batch is marked
# SKIP_UNITY_BUILD_INCLUSION beside its target.
function(lumora_unity target)
  if(LUMORA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LUMORA_UNITY_BATCH})
    # In a batch every source is an included file, and GCC then warns about each coroutine frame
    # that holds a type of the source's anonymous namespace; harmless inside one library.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# lumora_forbid_includes(<part> <sources> <regex>...): stops the configure step when one of the
# sources includes a project header whose path matches a regex, so that layers point one way.
function(lumora_forbid_includes part sources)
  set(bad)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.(cpp|h)$")
      continue()
    endif()
    file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      foreach(rx IN LISTS ARGN)
        if(header MATCHES "${rx}")
          file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
          list(APPEND bad "  ${rel}: \"${header}\"")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(bad)
    list(JOIN bad "\n" text)
    message(FATAL_ERROR "${part} may not include these headers (layers point one way: root -> features -> "
      "app_ui -> app_platform -> kit, cloud):\n${text}")
  endif()
endfunction()

# lumora_app_feature([USES <feature>...]): the app/features/<name> folder this is called from
# becomes the object library app_feature_<name>. It sees app_platform and app_ui and only the
# features it names; the composition root (app) links every feature into libapp.so.
function(lumora_app_feature)
  cmake_parse_arguments(F "" "" "USES" ${ARGN})
  get_filename_component(name "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(target app_feature_${name})
  lumora_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}")
  add_library(${target} OBJECT ${sources})
  target_link_libraries(${target} PUBLIC app_ui)
  foreach(used IN LISTS F_USES)
    target_link_libraries(${target} PUBLIC app_feature_${used})
  endforeach()
  lumora_pch(${target} REUSE_FROM app_platform)
  lumora_unity(${target})
  # Other features only by name; the root never.
  set(forbidden "^root/")
  set(allowed ${name} ${F_USES})
  list(JOIN allowed "|" allowed)
  foreach(src IN LISTS sources)
    file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"features/")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "\"features/(${allowed})/")
        string(REGEX MATCH "features/[^/\"]+" other "${line}")
        list(APPEND forbidden "^${other}/")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES forbidden)
  lumora_forbid_includes(${target} "${sources}" ${forbidden})
  set_property(GLOBAL APPEND PROPERTY LUMORA_APP_FEATURES ${target})
endfunction()
