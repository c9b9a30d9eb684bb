#pragma once
// A tablebase answer of the service for one position, shared by the tests of
// the client and of the runs that read a problem's cache file.

namespace tablebase_fixture {

// An answer for 8/P7/8/8/8/8/k7/7K w that holds for the position: every
// legal move once, results and distances that agree.
inline const char* const kAnswer = R"({"checkmate":false,"category":"win","dtz":3,"dtm":19,
  "moves":[{"uci":"a7a8q","category":"loss","dtz":-2,"dtm":-18},
           {"uci":"h1g2","category":"blessed-loss","dtz":-300,"dtm":null},
           {"uci":"a7a8r","category":"loss","dtz":-2,"dtm":-26},
           {"uci":"h1h2","category":"loss","dtz":-4,"dtm":-20},
           {"uci":"h1g1","category":"loss","dtz":-4,"dtm":-20},
           {"uci":"a7a8b","category":"draw","dtz":0,"dtm":null},
           {"uci":"a7a8n","category":"draw","dtz":0,"dtm":null}]})";

// The cache key of that position.
inline const char* const kAnswerKey = "8/P7/8/8/8/8/k7/7K_w_-_-_0_64";

} // namespace tablebase_fixture

using tablebase_fixture::kAnswer;
