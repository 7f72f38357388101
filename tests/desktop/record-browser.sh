#!/usr/bin/env bash
# Stands in for the browser in the desktop journeys: records each address it is given (and, where
# JOURNEY_BROWSER_ENV names a file, the environment it was started with).
printf '%s\n' "$@" >>"${JOURNEY_BROWSER_LOG:?}"
[ -z "${JOURNEY_BROWSER_ENV:-}" ] || env >"$JOURNEY_BROWSER_ENV"
