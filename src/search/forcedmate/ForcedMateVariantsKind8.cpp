// The registry's rows of kind 8 ("#4").
#include "search/forcedmate/ForcedMateVariantsBody.h"

TORVALE_FFM_ROWS_OF_KIND(, 8)
template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInFour>();
