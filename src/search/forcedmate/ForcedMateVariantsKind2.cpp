// The registry's rows of kind 2 ("check+excps").
#include "search/forcedmate/ForcedMateVariantsBody.h"

TORVALE_FFM_ROWS_OF_KIND(, 2)
template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::ChecksExceptions>();
