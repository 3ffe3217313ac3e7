# Skelmar: the two everyday commands are `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure run demo test test-asan fuzz monkey bench format clean

all: $(BUILD)/skelmar

deps:
	@tools/ensure-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(BUILD)/skelmar: deps $(BUILD)/CMakeCache.txt FORCE
	cmake --build $(BUILD) -j $(JOBS) --target skelmar

# Starts the program in run/, so trying it leaves no files elsewhere.
run: $(BUILD)/skelmar
	@mkdir -p run
	cd run && ../$(BUILD)/skelmar

# Starts the program in demo-run/ on a sample list of well-known public
# frequencies (demo/frequencies.csv), imported the first time.
demo: $(BUILD)/skelmar
	@mkdir -p demo-run
	@test -f demo-run/SCANDATA.DAT || $(BUILD)/skelmar -C demo-run import \
	  "$(CURDIR)/demo/frequencies.csv" --services "$(CURDIR)/demo/services.csv"
	cd demo-run && "$(abspath $(BUILD))/skelmar"

test: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug -DSKELMAR_SANITIZE=ON -DSKELMAR_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# The fuzz targets (clang's libFuzzer), built with the rest of the fuzz build,
# each run once over its corpus: a target that no longer builds or a seed that
# fails is found at once. A longer run: build-fuzz/fuzz_key_decoder
# -max_total_time=60 fuzz/corpus/key_decoder
FUZZ_TARGETS = key_decoder line_reader list_reader
fuzz:
	@tools/ensure-deps fuzz
	cmake -S . -B $(FUZZ_BUILD) -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ -DSKELMAR_FUZZ=ON -DSKELMAR_TESTS=OFF -DSKELMAR_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  echo "fuzz_$$t over fuzz/corpus/$$t"; \
	  $(FUZZ_BUILD)/fuzz_$$t -runs=0 -artifact_prefix=$(FUZZ_BUILD)/ fuzz/corpus/$$t 2>$(FUZZ_BUILD)/fuzz_$$t.log || \
	    { cat $(FUZZ_BUILD)/fuzz_$$t.log; exit 1; }; \
	done

# A long random-input run (the Monkey test) under ASan and UBSan; choose its
# length and stream with MONKEY_EVENTS and MONKEY_SEED.
MONKEY_EVENTS ?= 200000
MONKEY_SEED   ?= $(shell date +%s)
monkey: deps
	cmake -S . -B $(ASAN_BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug -DSKELMAR_SANITIZE=ON -DSKELMAR_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target skelmar_tests
	@echo "monkey: $(MONKEY_EVENTS) events, seed $(MONKEY_SEED)"
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  SKELMAR_MONKEY_EVENTS=$(MONKEY_EVENTS) SKELMAR_MONKEY_SEED=$(MONKEY_SEED) \
	  ./skelmar_tests --gtest_filter='Monkey.*'

bench: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

FORCE:
