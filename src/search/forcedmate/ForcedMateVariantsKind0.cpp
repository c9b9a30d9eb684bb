// The registry's rows of kind 0 (checks only).
#include "search/forcedmate/ForcedMateVariantsBody.h"

TORVALE_FFM_ROWS_OF_KIND(, 0)
template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::Checks>();
