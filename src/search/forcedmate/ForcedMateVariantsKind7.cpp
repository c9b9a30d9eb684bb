// The registry's rows of kind 7 ("#3").
#include "search/forcedmate/ForcedMateVariantsBody.h"

TORVALE_FFM_ROWS_OF_KIND(, 7)
template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInThree>();
