// The registry's rows of kind 1 (checks with mate-in-one threats and the exceptions).
#include "search/forcedmate/ForcedMateVariantsBody.h"

TORVALE_FFM_ROWS_OF_KIND(, 1)
template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::ChecksThreats>();
