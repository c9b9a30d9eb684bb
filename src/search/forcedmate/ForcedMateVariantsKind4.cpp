// The registry's rows of kind 4 ("#1+").
#include "search/forcedmate/ForcedMateVariantsBody.h"

TORVALE_FFM_ROWS_OF_KIND(, 4)
template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInOnePlus>();
