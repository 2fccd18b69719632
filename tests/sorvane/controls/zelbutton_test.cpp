#include <gtest/gtest.h>
#include "sorvane/controls/classes.h"
