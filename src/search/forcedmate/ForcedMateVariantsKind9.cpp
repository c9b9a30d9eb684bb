// The registry's rows of kind 9 ("#5").
#include "search/forcedmate/ForcedMateVariantsBody.h"

TORVALE_FFM_ROWS_OF_KIND(, 9)
template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInFive>();
