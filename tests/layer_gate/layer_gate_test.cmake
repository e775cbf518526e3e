# The layer gate, tested: a scratch tree laid out as the project is gets one wrong-way include at a
# time, in each spelling the compiler accepts, and is configured with the project's own rules
# (cmake/Lumora.cmake); the configure step must fail and name the file. Right-way includes, in the
# same spellings, must configure.
# Run: cmake -DLUMORA_SOURCE_DIR=<project> -DWORK_DIR=<scratch folder> -P layer_gate_test.cmake
cmake_minimum_required(VERSION 3.25)

set(tree "${WORK_DIR}/tree")

# The scratch project: a platform area with a screen folder, a shared component, two features (quiz
# names lesson), the root, kit, cloud and engine, each checked as the real build checks it.
set(project_file [=[
cmake_minimum_required(VERSION 3.25)
project(layer_gate NONE)
include("${LUMORA_SOURCE_DIR}/cmake/Lumora.cmake")
set(APP "${CMAKE_SOURCE_DIR}/app")
lumora_sources(core "${APP}/core")
set(platform ${core})
list(FILTER platform EXCLUDE REGEX "/app/core/.+/presentation/")
lumora_forbid_includes(app_platform "${platform}" ${LUMORA_ABOVE_PLATFORM})
set(ui ${core})
list(FILTER ui INCLUDE REGEX "/app/core/.+/presentation/")
lumora_sources(shared "${APP}/shared")
lumora_forbid_includes(app_ui "${ui};${shared}" ${LUMORA_ABOVE_UI})
lumora_sources(lesson "${APP}/features/lesson")
lumora_forbid_feature_includes(lesson "" "${lesson}")
lumora_sources(quiz "${APP}/features/quiz")
lumora_forbid_feature_includes(quiz "lesson" "${quiz}")
foreach(part kit cloud engine)
  lumora_sources(sources "${CMAKE_SOURCE_DIR}/${part}")
  lumora_forbid_includes(${part} "${sources}" ${LUMORA_APP_HEADERS})
endforeach()
]=])
set(files
  app/core/area/service.h app/core/area/service.cpp app/core/area/presentation/area_page.h
  app/shared/widgets/card.h app/features/lesson/lesson.h app/features/lesson/lesson.cpp
  app/features/quiz/quiz.h app/features/quiz/quiz.cpp app/root/routes.h
  kit/async.h kit/async.cpp cloud/firestore.cpp engine/engine.cpp)

# file | the lines added to it | refused or accepted
set(cases
  [=[app/core/area/service.cpp|#include "features/lesson/lesson.h"|refused]=]
  [=[app/core/area/service.cpp|#include "../../features/lesson/lesson.h"|refused]=]
  [=[app/core/area/service.cpp|#include "app/features/lesson/lesson.h"|refused]=]
  [=[app/core/area/service.cpp|#include <features/lesson/lesson.h>|refused]=]
  [=[app/core/area/service.cpp|  #  include "presentation/area_page.h"|refused]=]
  [=[app/shared/widgets/card.h|#include "../../features/lesson/lesson.h"|refused]=]
  [=[app/features/lesson/lesson.cpp|#include "features/quiz/quiz.h"|refused]=]
  [=[app/features/lesson/lesson.cpp|#include "../quiz/quiz.h"|refused]=]
  [=[app/features/lesson/lesson.cpp|#include <app/features/quiz/quiz.h>|refused]=]
  [=[app/features/quiz/quiz.cpp|#include "../../root/routes.h"|refused]=]
  [=[kit/async.cpp|#include "app/core/area/service.h"|refused]=]
  [=[kit/async.cpp|#include "../app/features/lesson/lesson.h"|refused]=]
  [=[cloud/firestore.cpp|#include "core/area/service.h"|refused]=]
  [=[engine/engine.cpp|#include <app/shared/widgets/card.h>|refused]=]
  [=[app/core/area/service.cpp|#include "core/../features/lesson/lesson.h"|refused]=]
  [=[app/core/area/service.cpp|#include <core/area/../../features/lesson/lesson.h>|refused]=]
  [=[app/shared/widgets/card.h|#include "shared/./../features/lesson/lesson.h"|refused]=]
  [=[app/features/lesson/lesson.cpp|#include "features/lesson/../quiz/quiz.h"|refused]=]
  [=[kit/async.cpp|#include "kit/../app/core/area/service.h"|refused]=]
  [=[cloud/firestore.cpp|#include <kit/../core/area/service.h>|refused]=]
  [=[app/core/area/service.cpp||accepted]=]
  [=[app/features/quiz/quiz.cpp|#include "features/lesson/lesson.h"\n#include "../lesson/lesson.h"\n#include <app/features/lesson/lesson.h>|accepted]=]
  [=[app/core/area/presentation/area_page.h|#include "../service.h"\n#include "shared/widgets/card.h"|accepted]=]
  [=[app/features/quiz/quiz.cpp|#include "features/quiz/../lesson/lesson.h"|accepted]=]
  [=[kit/async.cpp|#include "async.h"\n#include "kit/async.h"\n#include <memory>|accepted]=])

file(REMOVE_RECURSE "${tree}")
set(failures)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 target)
  list(GET fields 1 plant)
  list(GET fields 2 expected)
  string(REPLACE "\\n" "\n" plant "${plant}")
  # The build folder is kept from case to case: a first configure costs most.
  file(REMOVE_RECURSE "${tree}/app" "${tree}/kit" "${tree}/cloud" "${tree}/engine")
  file(WRITE "${tree}/CMakeLists.txt" "${project_file}")
  foreach(f IN LISTS files)
    file(WRITE "${tree}/${f}" "// ${f}\n")
  endforeach()
  file(APPEND "${tree}/${target}" "${plant}\n")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${tree}" -B "${tree}/build" "-DLUMORA_SOURCE_DIR=${LUMORA_SOURCE_DIR}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(label "${target}: ${plant}")
  if(expected STREQUAL "refused")
    if(result EQUAL 0)
      list(APPEND failures "configured, but should have been refused: ${label}")
    else()
      string(FIND "${err}" "${target}:" at)
      if(at EQUAL -1)
        list(APPEND failures "refused without naming ${target}: ${label}\n${err}")
      endif()
    endif()
  elseif(NOT result EQUAL 0)
    list(APPEND failures "refused, but should have configured: ${label}\n${err}")
  endif()
endforeach()

list(LENGTH cases count)
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "layer gate:\n${text}")
endif()
message(STATUS "layer gate: ${count} cases as expected")
