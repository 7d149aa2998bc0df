# The two everyday commands: `make run` and `make test`. Both set up what is missing first.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
JOBS ?= $(shell nproc)

.PHONY: setup run test build-% configure-% test-host test-ui test-e2e lint format bench clean

setup:
	@scripts/setup.sh

configure-%:
	@cmake --preset $* > /dev/null

build-%: setup configure-%
	@env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build --preset $* -j $(JOBS) | sed -e '/^gmake/d' -e '/Built target/d'

# Starts the client built against the local stand-in service.
run: build-local
	@scripts/run-local.sh

test: build-test
	@$(MAKE) --no-print-directory lint test-host test-ui test-e2e

test-host:
	@ctest --preset test -j $(JOBS)

test-ui:
	@npx --no-install vitest run

test-e2e:
	@npx --no-install vitest run --config tests/e2e/vitest.config.ts

lint:
	@npx --no-install tsc -p tsconfig.json
	@npx --no-install eslint .
	@npx --no-install prettier --check . --log-level warn
	@scripts/check-format.sh
	@scripts/check-includes.py

format:
	@npx --no-install prettier --write . --log-level warn
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

bench: build-test
	@bench/run.sh

clean:
	@rm -rf build dist
