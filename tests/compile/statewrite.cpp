// Outside the document the karv is read and never written: this compiles as it stands, and
// with WRITE_STATE defined (a handler writing the state behind the door) it must not.

#include <type_traits>
#include <utility>

#include "window/view.h"

static_assert(std::is_const_v<std::remove_reference_t<decltype(std::declval<View&>().state())>>,
              "View::state() gives the karv read-only");

int entriesShown(View& view)
{
#ifdef WRITE_STATE
    view.state().Changed = true;
#endif
    return view.state().EntryCount;
}
