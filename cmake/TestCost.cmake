# The order ctest starts the test entries in when it has no times of an earlier run (a
# fresh clone; after a run it goes by the times it measured): by their COST, highest first.
# A split program's entries cost 1000 (cmake/TestSplit.cmake), a server run 100
# (tests/CMakeLists.txt), the rest nothing. The entries below took about 8 seconds or more
# at 8 jobs on a fresh clone: each costs 1000 and its seconds, so that these start first,
# the longest first, and no long one starts late and runs on alone at the end of the run.
# An entry is named here by the start of its name, a function covering all its rows; an
# entry that is now shorter or longer than listed only starts in a worse place.
set(JXC_LONG_ENTRIES
    shell_tst_ledgermodel_pg=22
    platform_tst_reportscale/documentTemplatesMatchWholeDocumentLayout=21
    masterdata_tst_linkdrop_pg=21
    shell_tst_accountsetlinkdrop_pg=20
    shell_tst_mainform_pg=19
    masterdata_tst_goodsmodify_pg=17
    platform_tst_datagrid_pg=16
    shell_tst_dataclear_pg=15
    platform_tst_report=9
    core_tst_firststart_pg/killedFirstStartIsMadeAgain=22
    trading_tst_settlement_pg=14
    core_tst_db_pg=13
    shell_tst_operators_pg=13
    masterdata_tst_goodsdialogs_pg=12
    docframe_tst_stalepending_pg=12
    masterdata_tst_masterdatarace_sqlite=12
    masterdata_tst_goodsdialogs_sqlite=8
    core_tst_serversilence=11
    shell_tst_accountsetrace_pg/booksInUseOnAnotherWorkstationStay=11
    core_tst_serverlost_pg=11
    core_tst_concurrency_pg=9
    shell_tst_accountsetrace_pg/deleteBesideALoginAndAThirdWorkstation=9
    shell_tst_backup_pg/restoreLeftoversGoAtTheNextStart=9
    shell_tst_backup_pg/serverDeleteWaitsForTheSetsRestore=9
    shell_tst_operators_sqlite=9
    shell_tst_backup_pg/restoreRefusesWhatIsNoBackup=8
    shell_tst_accountsetrace_pg/leftoverBooksAreNotOfferedBesideAnAddOrDelete=8
    core_tst_upgrade_pg=8
    trading_tst_wxpay_pg=8
    shell_tst_backup_pg/accountSets=8
    masterdata_tst_closingrace_pg=8
    shell_tst_shellwindows_sqlite/memoPadKeepsANoteTooLargeToSave=8
    shell_tst_shellwindows_pg/memoPadKeepsANoteTooLargeToSave=8
    masterdata_tst_deletedrecords_sqlite=8
    shell_tst_ledgermodel_sqlite=8
    shell_tst_backup_pg/deletedSetIsNeitherRestoredNorBackedUp=8)

# The COST of the entry `name`: as listed above, else `fallback` (empty: none).
function(jxc_entry_cost name fallback out)
  set(cost "${fallback}")
  foreach(pair IN LISTS JXC_LONG_ENTRIES)
    string(FIND "${pair}" "=" eq REVERSE)
    string(SUBSTRING "${pair}" 0 ${eq} start)
    string(LENGTH "${start}" n)
    string(LENGTH "${name}" length)
    if(length LESS n)
      continue()
    endif()
    string(SUBSTRING "${name}" 0 ${n} head)
    string(SUBSTRING "${name}" ${n} 1 next)
    # The whole name, or up to a function (/), a row (:) or a group of rows ( rows ...).
    if(head STREQUAL start AND next MATCHES "^([/: ]|)$")
      math(EXPR from "${eq} + 1")
      string(SUBSTRING "${pair}" ${from} -1 seconds)
      math(EXPR cost "1000 + ${seconds}")
      break()
    endif()
  endforeach()
  set(${out} "${cost}" PARENT_SCOPE)
endfunction()
