// The registry's rows of kind 2 ("check+excps").
#include "search/forcedmate/ForcedMateVariantsBody.h"

template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::ChecksExceptions>();
