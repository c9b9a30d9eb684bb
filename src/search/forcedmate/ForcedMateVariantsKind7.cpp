// The registry's rows of kind 7 ("#3").
#include "search/forcedmate/ForcedMateVariantsBody.h"

template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInThree>();
