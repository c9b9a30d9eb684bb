// The registry's rows of kind 3 ("threat #1").
#include "search/forcedmate/ForcedMateVariantsBody.h"

TORVALE_FFM_ROWS_OF_KIND(, 3)
template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::ThreatMateInOne>();
