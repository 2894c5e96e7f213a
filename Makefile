# Orvane: `make run` starts the app against the local stand-in platform; `make test` runs every suite.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
STANDIN_PORT ?= 18080
WEB_PORT ?= 5173
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Runtime configuration: empty RUNTIME_CONFIG builds for the local stand-in (loopback, its key pair in
# STANDIN_KEY_DIR, the chat world in place of the chat SDK); a production build passes its JSON file.
RUNTIME_CONFIG ?=
STANDIN_KEY_DIR ?= $(BUILD)/standin
RUNTIME_PAYLOAD := $(BUILD)/runtime-config.payload
PAGE_ORIGINS := $(BUILD)/page-origins.txt
STANDIN_BUILD_ENV := $(if $(RUNTIME_CONFIG),,ORVANE_CHAT_WORLD=1 STANDIN_PORT=$(STANDIN_PORT))
# A build for the stand-in is a development build: the host may fetch from loopback (the stand-in
# serves the stickers there) and carries the hooks the native tests drive pages with. A build for a
# real platform (RUNTIME_CONFIG) has neither; that is the program users get.
DEV_SWITCHES := $(if $(RUNTIME_CONFIG),OFF,ON)
BUILD_SWITCHES := -DORVANE_ALLOW_LOOPBACK_FETCH=$(DEV_SWITCHES) -DORVANE_TEST_HOOKS=$(DEV_SWITCHES)

.PHONY: all deps runtime-config build web web-e2e host run test test-host test-ui test-e2e test-native bench fuzz standin serve-web clean lint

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

# Each suite runs even when an earlier one failed; the target fails if any did. The last line is the
# whole target's wall clock, "BENCH make_test_minutes <m> min".
test: build web-e2e
	@rc=0; \
	$(MAKE) --no-print-directory test-host || rc=1; \
	$(MAKE) --no-print-directory test-ui || rc=1; \
	$(MAKE) --no-print-directory test-e2e || rc=1; \
	$(MAKE) --no-print-directory test-native || rc=1; \
	awk -v started=$(MAKE_STARTED) -v ended=$$(date +%s.%N) 'BEGIN { printf "BENCH make_test_minutes %.2f min\n", (ended - started) / 60 }'; \
	exit $$rc

test-host:
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE native --timeout 300

test-ui:
	npx eslint ui standin tools e2e
	npx tsx tools/layering/checkImports.ts ui
	npx vue-tsc --noEmit -p tsconfig.json
	node tools/vitest-summary.mjs

lint:
	npx eslint ui standin tools e2e

# Browser journeys in parallel workers (playwright.config.ts); closes with "e2e: N passed, N failed".
test-e2e:
	npx playwright test

# Each native test has its own display, bus and folders, so they run side by side.
test-native:
	cd $(BUILD) && ctest --output-on-failure -L native -j $(JOBS) --timeout 300

bench: build
	tools/bench.sh

fuzz: deps
	tools/fuzz.sh

clean:
	rm -rf $(BUILD) dist
