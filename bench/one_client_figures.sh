#!/usr/bin/env bash
# The figures of a party holding every invoice printed in one run, each road
# beside its bare statements: posting, the import, the received-invoice
# window's activation, the portfolio overview; the journals, the VAT books
# and profit and loss at 10,000 and 100,000 invoices; then the one-client
# roads at both sizes. Medians of three, pinned to one core.
#   bash bench/one_client_figures.sh [build folder] [core]
set -euo pipefail
build=${1:-build}
core=${2:-2}
run() {
    local bench=$1 filter=$2
    echo "== $bench ($filter)"
    QT_QPA_PLATFORM=offscreen taskset -c "$core" "$build/bench/$bench" --benchmark_filter="$filter" \
        --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>&1 | grep -E '_median|ERROR|error' || true
}
run treasury_bench 'posting|bareStatements'
run exchange_bench 'BM_Import|BM_RawInsert'
run purchases_bench 'activation|bareSnapshots'
run portfolio_overview_bench '.'
run books_bench 'Journal|Book'
run results_bench '[sS]tatement'
# The 100,000-invoice roads are long: once.
echo "== one_client_bench"
QT_QPA_PLATFORM=offscreen taskset -c "$core" "$build/bench/one_client_bench" 2>&1 | grep -vE '^\s*$' || true
