// The registry's rows of kind 5 ("#2").
#include "search/forcedmate/ForcedMateVariantsBody.h"

TORVALE_FFM_ROWS_OF_KIND(, 5)
template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInTwo>();
