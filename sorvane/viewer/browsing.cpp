/*
 * Members are built in declaration order, so each part exists before the parts it is handed:
 * opening first, then the viewer, then pointer and wheel.
 */
#include "sorvane/viewer/browsing.h"

#include <utility>

namespace sorvane::viewer {

Browsing::Browsing(rt::forms::Form& form1, rt::data::Data& data1, catalogue::Paging* paging,
                   catalogue::ModuleState& state, rt::forms::Block viewerDefinition)
    : opening(form1, data1, state),
      viewer(std::move(viewerDefinition), state, opening),
      pointer(form1, state, opening, viewer),
      wheel(form1, paging, viewer, state) {}

}  // namespace sorvane::viewer
