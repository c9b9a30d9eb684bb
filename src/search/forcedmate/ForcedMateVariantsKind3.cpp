// The registry's rows of kind 3 ("threat #1").
#include "search/forcedmate/ForcedMateVariantsBody.h"

template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::ThreatMateInOne>();
