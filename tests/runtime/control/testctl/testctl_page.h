// The test control's property page (testctl_page.cpp).
#pragma once

#include "runtime/control/property_page.h"

namespace testctl {

extern const rt::control::PageDescription kTestPage;

}  // namespace testctl
