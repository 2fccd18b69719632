/*
 * Makes new nxPrivateScroll snapshots, returning null instead of throwing when allocation fails.
 */
#include "tessavo/scroll/private_scroll.h"

#include <new>

namespace tessavo::scroll {

rt::com::Ptr<NxPrivateScroll> NxPrivateScroll::New() {
    return rt::com::Ptr<NxPrivateScroll>::Adopt(new (std::nothrow) NxPrivateScroll());
}

}  // namespace tessavo::scroll
