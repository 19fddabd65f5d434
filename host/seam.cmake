target_sources(kiln_host PRIVATE seam.cpp recorder.cpp)
