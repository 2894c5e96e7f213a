# Orvane: `make run` starts the app against the local stand-in platform; `make test` runs every suite.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
STANDIN_PORT ?= 18080
WEB_PORT ?= 5173
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_ALLOW_LOOPBACK_FETCH=ON

.PHONY: all deps build web host run test test-host test-ui test-e2e test-native bench fuzz standin serve-web clean

all: build

deps:
	@tools/deps.sh

# The web interface first: the host embeds its production build.
web: deps
	npx vite build --logLevel warn

host: deps
	cmake -S host -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build: web
	@$(MAKE) --no-print-directory host

run: build
	tools/run.sh

standin: deps
	STANDIN_PORT=$(STANDIN_PORT) npx tsx standin/server.ts

serve-web: deps
	tools/serve-web.sh

# Each suite runs even when an earlier one failed; the target fails if any did.
test: build
	@rc=0; \
	$(MAKE) --no-print-directory test-host || rc=1; \
	$(MAKE) --no-print-directory test-ui || rc=1; \
	$(MAKE) --no-print-directory test-e2e || rc=1; \
	$(MAKE) --no-print-directory test-native || rc=1; \
	exit $$rc

test-host:
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE native --timeout 300

test-ui:
	npx vue-tsc --noEmit -p tsconfig.json
	node tools/vitest-summary.mjs

test-e2e:
	node tools/run-e2e.mjs

test-native:
	cd $(BUILD) && ctest --output-on-failure -L native --timeout 300

bench: build
	tools/bench.sh

fuzz: deps
	tools/fuzz.sh

clean:
	rm -rf $(BUILD) dist
