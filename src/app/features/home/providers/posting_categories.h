#pragma once

#include "shared/posting/posting_screen_state.h"

namespace kavri::home {

// The catalogue's categories (categoriesProvider) for the posting forms that have one.
const posting::CategorySource &postingCategories();

} // namespace kavri::home
