// The registry's rows of kind 6 ("#2+").
#include "search/forcedmate/ForcedMateVariantsBody.h"

TORVALE_FFM_ROWS_OF_KIND(, 6)
template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInTwoPlus>();
