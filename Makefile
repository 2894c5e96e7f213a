# Orvane: `make run` starts the app against the local stand-in platform; `make test` runs every suite.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
STANDIN_PORT ?= 18080
WEB_PORT ?= 5173
# A build for the stand-in (development and every test suite) compiles with -O1 and line tables only,
# about a third less compile time than RelWithDebInfo's -O2 -g; a build for a real platform
# (RUNTIME_CONFIG) keeps RelWithDebInfo's usual -O2 -g. Both are set every time: the cache keeps a value.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(if $(RUNTIME_CONFIG),-O2 -g,-O1 -g1) -DNDEBUG"
# Runtime configuration: empty RUNTIME_CONFIG builds for the local stand-in (loopback, its key pair in
# STANDIN_KEY_DIR, the chat world in place of the chat SDK); a production build passes its JSON file.
RUNTIME_CONFIG ?=
STANDIN_KEY_DIR ?= $(BUILD)/standin
RUNTIME_PAYLOAD := $(BUILD)/runtime-config.payload
PAGE_ORIGINS := $(BUILD)/page-origins.txt
# Build switches, every one set here on every build. A build for the stand-in is a development build:
# the host may fetch from loopback (the stand-in serves the stickers there), carries the hooks the
# native tests drive pages with and trusts the updater's test CA; the web build talks to the chat world.
# A build for a real platform (RUNTIME_CONFIG) has none of it, whatever the environment says
# (ORVANE_CHAT_WORLD=1 or ORVANE_E2E_PAGES=1 left over from a test run): that is the program users get.
DEV_SWITCHES := $(if $(RUNTIME_CONFIG),OFF,ON)
BUILD_SWITCHES := -DORVANE_ALLOW_LOOPBACK_FETCH=$(DEV_SWITCHES) -DORVANE_TEST_HOOKS=$(DEV_SWITCHES) -DORVANE_UPDATER_TEST_CA=$(DEV_SWITCHES)
STANDIN_BUILD_ENV := ORVANE_E2E_PAGES=0 $(if $(RUNTIME_CONFIG),ORVANE_CHAT_WORLD=0,ORVANE_CHAT_WORLD=1 STANDIN_PORT=$(STANDIN_PORT))

.PHONY: all deps runtime-config build web web-e2e host run test test-host test-ui test-e2e test-native bench fuzz standin serve-web clean lint check-eslint check-knip check-imports check-types check-vitest

all: build

deps:
	@tools/deps.sh

# One payload text for both the browser build and the host (load_runtime_secret_payload).
runtime-config: deps
	npx tsx tools/runtime-config/encode.ts $(if $(RUNTIME_CONFIG),--config $(RUNTIME_CONFIG),--base-url http://127.0.0.1:$(STANDIN_PORT) --chat-origin ws://127.0.0.1:$(STANDIN_PORT)) --standin-keys $(STANDIN_KEY_DIR) --out $(RUNTIME_PAYLOAD) --origins-out $(PAGE_ORIGINS)

# The web interface first: the host embeds its production build.
web: runtime-config
	ORVANE_RUNTIME_PAYLOAD_FILE=$(abspath $(RUNTIME_PAYLOAD)) $(STANDIN_BUILD_ENV) npx vite build --logLevel warn

host: runtime-config
	cmake -S host -B $(BUILD) $(CMAKE_FLAGS) $(BUILD_SWITCHES) -DORVANE_RUNTIME_CONFIG_PAYLOAD_FILE=$(abspath $(RUNTIME_PAYLOAD)) -DORVANE_PAGE_ORIGINS_FILE=$(abspath $(PAGE_ORIGINS)) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build: web
	@$(MAKE) --no-print-directory host

# The journeys' own build of the interface (test-only pages, the journey switch; never embedded in the
# host), made here once and used again by the journeys while its sources are unchanged.
web-e2e: deps
	npx tsx e2e/support/webBuild.ts

run: build
	DEVELOPMENT_BUILD=$(DEV_SWITCHES) tools/run.sh

standin: deps
	STANDIN_PORT=$(STANDIN_PORT) STANDIN_KEY_DIR=$(STANDIN_KEY_DIR) npx tsx standin/server.ts

serve-web: runtime-config
	RUNTIME_PAYLOAD=$(abspath $(RUNTIME_PAYLOAD)) WEB_PORT=$(WEB_PORT) STANDIN_PORT=$(STANDIN_PORT) $(STANDIN_BUILD_ENV) tools/serve-web.sh

# When this make started: `make test` ends with its wall clock, the build included.
MAKE_STARTED := $(shell date +%s.%N)

# Each suite runs even when an earlier one failed; the target fails if any did. With four cores or
# more, two things at a time: the interface's suite (which needs no host build) beside the host build
# and the host's suite, then the native runs (which spend much of their time waiting on their displays
# and web views) beside the journeys; the output of the one beside follows the other's. With fewer
# cores each runs alone: the build, the host's suite, the interface's, the native runs, the journeys.
# The two CTest suites never run at once, as they share the build's Testing folder. The output closes
# with each stage's wall clock, "BENCH make_test_stage_minutes_<stage> <m> min" (build: everything
# before the host's suite; then one per suite, each from its own start to its own end), and last the
# whole target's, "BENCH make_test_minutes <m> min".
test: web web-e2e
	@rc=0; stages=(); \
	minutes() { awk -v from=$$1 -v to=$$2 'BEGIN { printf "%.2f", (to - from) / 60 }'; }; \
	stage() { local from=$$(date +%s.%N); $(MAKE) --no-print-directory test-$$1 || rc=1; \
	  stages+=("BENCH make_test_stage_minutes_$$1 $$(minutes $$from $$(date +%s.%N)) min"); }; \
	beside() { local from=$$(date +%s.%N) out=$(BUILD)/test-$$1; rm -f $$out.rc $$out.span; \
	  { $(MAKE) --no-print-directory test-$$1 > $$out.log 2>&1; echo $$? > $$out.rc; echo $$from $$(date +%s.%N) > $$out.span; } & }; \
	joined() { local out=$(BUILD)/test-$$1; wait; cat $$out.log; [[ $$(cat $$out.rc) == 0 ]] || rc=1; \
	  stages+=("BENCH make_test_stage_minutes_$$1 $$(minutes $$(cat $$out.span)) min"); }; \
	built() { stages+=("BENCH make_test_stage_minutes_build $$(minutes $(MAKE_STARTED) $$(date +%s.%N)) min"); }; \
	if (( $(JOBS) >= 4 )); then \
	  beside ui; \
	  $(MAKE) --no-print-directory host || { joined ui; echo "make test: the host build failed"; exit 1; }; \
	  built; stage host; joined ui; \
	  beside native; stage e2e; joined native; \
	else \
	  $(MAKE) --no-print-directory host || exit 1; \
	  built; stage host; stage ui; stage native; stage e2e; \
	fi; \
	printf '%s\n' "$${stages[@]}"; \
	echo "BENCH make_test_minutes $$(minutes $(MAKE_STARTED) $$(date +%s.%N)) min"; \
	exit $$rc

# The CTest suites close with "host: N passed, N failed" and "native: N passed, N failed"; a suite that
# registers no test fails (tools/ctest-suite.sh).
test-host:
	tools/ctest-suite.sh host $(BUILD) -j $(JOBS) -LE native --timeout 300

# The checks are mostly one process each, so they run side by side (each one's output kept together).
# With four cores or more Vitest runs beside them, as they leave most cores free; with fewer it follows
# them with every core.
UI_CHECKS := check-eslint check-knip check-imports check-types
test-ui:
	@if (( $(JOBS) >= 4 )); then \
	  $(MAKE) --no-print-directory -j5 --output-sync=target $(UI_CHECKS) check-vitest; \
	else \
	  $(MAKE) --no-print-directory -j4 --output-sync=target $(UI_CHECKS) && $(MAKE) --no-print-directory check-vitest; \
	fi

check-vitest:
	node tools/vitest-summary.mjs

# ESLint, and knip for files, dependencies and exports nothing uses. Files that had unused exports when
# the check came in are listed under ignoreIssues in knip.json; that list only shrinks.
lint:
	@$(MAKE) --no-print-directory -j2 --output-sync=target check-eslint check-knip

check-eslint:
	npx eslint ui standin tools e2e

check-knip:
	npx knip --no-progress

# The interface's areas import each other in one direction (tools/layering).
check-imports:
	npx tsx tools/layering/checkImports.ts ui

check-types:
	npx vue-tsc --noEmit -p tsconfig.json

# Browser journeys in parallel workers (playwright.config.ts); closes with "e2e: N passed, N failed".
test-e2e:
	npx playwright test

# Each native test has its own display, bus and folders, so they run side by side.
test-native:
	tools/ctest-suite.sh native $(BUILD) -L native -j $(JOBS) --timeout 300

bench: build
	tools/bench.sh

fuzz: deps
	tools/fuzz.sh

clean:
	rm -rf $(BUILD) dist
