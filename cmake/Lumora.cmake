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

# A precompiled header pays only where many small sources are compiled one by one: loading it
# (130 MB and more) costs a compiler process about 5 s of processor time, about what parsing the Qt
# headers once costs, so a unity batch gains nothing from it and its own build (20 s) is lost.
# Targets compiled in batches therefore have none; the screen components (compiled one by one,
# see app/CMakeLists.txt) and the features and root that reuse theirs keep one.
# lumora_pch(<target> [REUSE_FROM <other>]) shares the other target's header when the compile
# flags agree (same sanitizers, same position-independence), which saves compiling it again.
# WIDGETS adds the widget and painting headers that most screens include.
set(LUMORA_CLANG_PCH_EXTRAS <QtConcurrent/QtConcurrent> <nlohmann/json.hpp> <QCoroTask> <QCoroFuture>)
function(lumora_pch target)
  cmake_parse_arguments(P "WIDGETS" "REUSE_FROM" "" ${ARGN})
  if(P_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${P_REUSE_FROM})
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QVariant> <QtCore/QVariantMap>
    <QtCore/QList> <QtCore/QHash> <QtCore/QDateTime> <QtCore/QJsonDocument>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QTimer> <QtCore/QPointer>
    <functional> <memory> <optional> <string> <vector> <map>)
  # Under clang (which reads the header lazily) also the heaviest headers most batches include: the
  # whole of QtCore through <QtConcurrent>, the JSON library and the coroutine tasks. A platform batch
  # took 17 to 32% less processor time with them; the header takes about 10 s more to build, once.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${target} PRIVATE ${LUMORA_CLANG_PCH_EXTRAS})
  endif()
  if(P_WIDGETS)
    target_precompile_headers(${target} PRIVATE
      <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QBoxLayout> <QtWidgets/QScrollArea>
      <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QAbstractButton>
      <QtGui/QPainter> <QtGui/QPainterPath> <QtGui/QFontMetricsF> <QtGui/QLinearGradient>)
  endif()
endfunction()

# lumora_batch_pch(<target>): a precompiled header for a target compiled in batches, under clang only.
# Clang reads such a header lazily, so a batch still gains (a platform batch 18.6 to 15.0 s of
# processor time); GCC loads the whole image into every compiler process and keeps none here.
function(lumora_batch_pch target)
  if(LUMORA_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT LUMORA_NO_BATCH_PCH)
    lumora_pch(${target})
  endif()
endfunction()

# lumora_unity(<target> [ALONE <source>...]): compiles the target's sources in batches
# (LUMORA_UNITY_BATCH files a batch) when LUMORA_UNITY is on. Names in a source's anonymous
# namespace are then shared with its batch: a source whose file-local names (kTag, a helper of the
# same signature) repeat another source's in the same target is listed ALONE and compiled by itself.
function(lumora_unity target)
  cmake_parse_arguments(U "" "" "ALONE" ${ARGN})
  if(NOT LUMORA_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LUMORA_UNITY_BATCH})
  lumora_resolve_sources(alone "lumora_unity(${target} ALONE ...)" ${U_ALONE})
  foreach(src IN LISTS alone)
    set_source_files_properties("${src}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# lumora_resolve_sources(<out> <caller> <source>...): the sources as absolute paths (a relative one
# below the calling folder); a source that does not exist stops the configure step.
function(lumora_resolve_sources out caller)
  set(files)
  foreach(src IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
    endif()
    if(NOT EXISTS "${src}")
      message(FATAL_ERROR "${caller}: ${src} does not exist")
    endif()
    list(APPEND files "${src}")
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# What each layer may not include, as project paths (see lumora_project_includes): screens, the
# router and anything above the services are out of the platform's reach; the features and the root
# out of the screen components'; the whole app out of kit's, cloud's and the engine's.
set(LUMORA_ABOVE_PLATFORM "^(features|root|shared)/" "^core/(theme|ui|navigation)/" "^core/.+/presentation/"
  "^kit/router(_transitions)?\\.h$")
set(LUMORA_ABOVE_UI "^(features|root)/")
set(LUMORA_APP_HEADERS "^(core|features|shared|root|l10n|assets)/" "^main\\.cpp$")

# lumora_project_includes(<out> <source>...): the headers the .cpp and .h sources include, as paths
# below the project (or below app/, whose folder is on the include path), whatever the spelling:
# "features/x.h", <features/x.h>, "app/features/x.h", and relative ones ("../features/x.h", or "x.h"
# beside the source), resolved against the including file as the compiler resolves them first.
function(lumora_project_includes out)
  set(headers)
  foreach(src IN LISTS ARGN)
    if(NOT src MATCHES "\\.(cpp|h)$")
      continue()
    endif()
    get_filename_component(dir "${src}" DIRECTORY)
    file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
        continue()
      endif()
      set(quoted "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
      if(quoted STREQUAL "\"" AND (header MATCHES "^\\.\\.?/" OR EXISTS "${dir}/${header}"))
        get_filename_component(abs "${dir}/${header}" ABSOLUTE)
        file(RELATIVE_PATH header "${CMAKE_SOURCE_DIR}" "${abs}")
      endif()
      # "core/../features/x.h" is "features/x.h" to the compiler, and so to the rules.
      cmake_path(SET header NORMALIZE "${header}")
      string(REGEX REPLACE "^app/" "" header "${header}")
      list(APPEND headers "${header}")
    endforeach()
  endforeach()
  set(${out} "${headers}" PARENT_SCOPE)
endfunction()

# lumora_forbid_includes(<part> <sources> <regex>...): stops the configure step when one of the
# sources includes a project header whose path (lumora_project_includes) matches a regex, so that
# layers point one way. With LUMORA_FORBID_WIDGET_HEADERS set (in the caller's scope) Qt Widgets
# headers are refused too.
function(lumora_forbid_includes part sources)
  set(bad)
  foreach(src IN LISTS sources)
    lumora_project_includes(headers "${src}")
    foreach(header IN LISTS headers)
      foreach(rx IN LISTS ARGN)
        if(header MATCHES "${rx}")
          file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
          list(APPEND bad "  ${rel}: ${header}")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(LUMORA_FORBID_WIDGET_HEADERS)
    # Qt Widgets headers by name (<QLabel>, <QtWidgets/QLabel>, <QtWidgets>).
    foreach(src IN LISTS sources)
      if(NOT src MATCHES "\\.(cpp|h)$")
        continue()
      endif()
      file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<(QtWidgets/)?([^>]*)>.*$" "\\2" header "${line}")
        if(header IN_LIST LUMORA_WIDGET_HEADERS OR line MATCHES "<QtWidgets")
          file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
          list(APPEND bad "  ${rel}: <${header}> (Qt Widgets)")
        endif()
      endforeach()
    endforeach()
  endif()
  if(bad)
    list(JOIN bad "\n" text)
    message(FATAL_ERROR "${part} may not include these headers (layers point one way: root -> features -> "
      "app_ui -> app_platform -> kit, cloud, engine):\n${text}")
  endif()
endfunction()

# lumora_forbid_feature_includes(<name> <uses> <sources>): a feature's sources include other
# features only when it names them (USES), and the composition root never.
function(lumora_forbid_feature_includes name uses sources)
  set(forbidden "^root/")
  lumora_project_includes(headers ${sources})
  foreach(header IN LISTS headers)
    if(header MATCHES "^features/([^/]+)/" AND NOT CMAKE_MATCH_1 STREQUAL name AND NOT CMAKE_MATCH_1 IN_LIST uses)
      list(APPEND forbidden "^features/${CMAKE_MATCH_1}/")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES forbidden)
  lumora_forbid_includes(app_feature_${name} "${sources}" ${forbidden})
endfunction()

# The names of the Qt Widgets headers, for the parts that must stay free of widgets (none without
# Qt: the layer gate's own test configures a scratch tree without it).
set(LUMORA_WIDGET_HEADERS)
if(TARGET Qt6::Widgets)
  get_target_property(widget_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  list(FILTER widget_dirs INCLUDE REGEX "QtWidgets/?$")
  foreach(dir IN LISTS widget_dirs)
    file(GLOB names RELATIVE "${dir}" "${dir}/Q*")
    list(APPEND LUMORA_WIDGET_HEADERS ${names})
  endforeach()
endif()

# lumora_app_feature([USES <feature>...] [ALONE <source>...]): records the app/features/<name> folder
# this is called from as a feature. It sees app_platform and app_ui and only the features it names
# (checked when the build is configured); lumora_app_features() then compiles every feature into the
# one object library app_features, which the composition root (app) links into libapp.so.
# ALONE: sources kept out of the unity batches (see lumora_unity).
function(lumora_app_feature)
  cmake_parse_arguments(F "" "" "USES;ALONE" ${ARGN})
  get_filename_component(name "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  lumora_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}")
  lumora_resolve_sources(alone "lumora_app_feature(ALONE ...)" ${F_ALONE})
  lumora_forbid_feature_includes(${name} "${F_USES}" "${sources}")
  set_property(GLOBAL APPEND PROPERTY LUMORA_APP_FEATURE_NAMES ${name})
  set_property(GLOBAL PROPERTY LUMORA_APP_FEATURE_SOURCES_${name} ${sources})
  set_property(GLOBAL PROPERTY LUMORA_APP_FEATURE_ALONE_${name} ${alone})
endfunction()

# lumora_app_features(<target>): the object library of every recorded feature. Its sources are
# compiled in unity batches of whole features, in the order of their folders, of about
# LUMORA_FEATURE_BATCH sources (a feature larger than that in batches of its own): most features are a
# handful of files, and a batch pays the same start (the precompiled header, the JSON, coroutine and
# Qt templates every screen instantiates) whether it holds two files or twenty, so one batch per
# feature cost about a third more processor time. Names in a source's anonymous namespace are then
# shared with the features of its batch: a source whose file-local names repeat another's is listed
# ALONE in its feature, or the repeat is renamed.
function(lumora_app_features target)
  get_property(names GLOBAL PROPERTY LUMORA_APP_FEATURE_NAMES)
  set(all)
  foreach(name IN LISTS names)
    get_property(sources GLOBAL PROPERTY LUMORA_APP_FEATURE_SOURCES_${name})
    list(APPEND all ${sources})
  endforeach()
  add_library(${target} OBJECT ${all})
  target_link_libraries(${target} PUBLIC app_ui)
  lumora_pch(${target} REUSE_FROM app_ui)
  if(NOT LUMORA_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(batch 0)
  set(in_batch 0)
  foreach(name IN LISTS names)
    get_property(sources GLOBAL PROPERTY LUMORA_APP_FEATURE_SOURCES_${name})
    get_property(alone GLOBAL PROPERTY LUMORA_APP_FEATURE_ALONE_${name})
    set(batched)
    foreach(src IN LISTS sources)
      if(src MATCHES "\\.cpp$" AND NOT src IN_LIST alone)
        list(APPEND batched "${src}")
      endif()
    endforeach()
    list(LENGTH batched n)
    math(EXPR total "${in_batch} + ${n}")
    if(in_batch GREATER 0 AND total GREATER LUMORA_FEATURE_BATCH)
      math(EXPR batch "${batch} + 1")
      set(in_batch 0)
    endif()
    foreach(src IN LISTS batched)
      if(in_batch GREATER_EQUAL LUMORA_FEATURE_BATCH)
        math(EXPR batch "${batch} + 1")
        set(in_batch 0)
      endif()
      set_source_files_properties("${src}" PROPERTIES UNITY_GROUP "features_${batch}")
      math(EXPR in_batch "${in_batch} + 1")
    endforeach()
  endforeach()
endfunction()
