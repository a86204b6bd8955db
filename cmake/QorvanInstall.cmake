# Where an installation puts the programs, libdatrix, the Modules folder, the
# desktop entry, AppStream metadata, icons and man pages (GNUInstallDirs),
# the Debian package CPack makes of it, and the tests of both.
set(QORVAN_DIST ${CMAKE_SOURCE_DIR}/dist)
set(QORVAN_APP_ID org.qorvan.Qorvan)

# the programs find libdatrix in the private folder wherever the prefix is
file(RELATIVE_PATH qorvan_bin_to_private ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${QORVAN_INSTALL_PRIVATE_LIBDIR})
set_target_properties(qorvan qorvan-admin PROPERTIES INSTALL_RPATH "$ORIGIN/${qorvan_bin_to_private}")
install(TARGETS qorvan qorvan-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS datrix LIBRARY DESTINATION ${QORVAN_INSTALL_PRIVATE_LIBDIR} NAMELINK_SKIP)
# plug-in libraries go here (see include/qorvan/module.h)
install(DIRECTORY DESTINATION ${QORVAN_INSTALL_PRIVATE_LIBDIR}/Modules)
if(TARGET vorlen-cli)
  file(RELATIVE_PATH qorvan_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(vorlen-cli PROPERTIES INSTALL_RPATH "$ORIGIN/${qorvan_bin_to_lib}")
endif()

install(FILES ${QORVAN_DIST}/${QORVAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QORVAN_DIST}/${QORVAN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(QORVAN_ICON_SIZES 16 22 24 32 48 64 128 256)
foreach(size ${QORVAN_ICON_SIZES})
  install(FILES ${QORVAN_DIST}/icons/${size}x${size}/${QORVAN_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${QORVAN_DIST}/icons/${QORVAN_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QORVAN_DIST}/man/qorvan.1 ${QORVAN_DIST}/man/qorvan-admin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# ---- the Debian package: scripts/package.sh -------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qorvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Qorvan")
set(CPACK_PACKAGE_CONTACT "Qorvan developers <qorvan-dev@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "office system of a garment factory")
set(CPACK_PACKAGE_DESCRIPTION "Orders, production, piece work, stock, shipping and payroll of a garment\n factory that takes processing orders; the desktop client qorvan, the\n administrator's command qorvan-admin, and vorlen-cli for data-collection\n terminals. Runs on one SQLite file or a shared PostgreSQL server.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# the libraries the programs link, found by dpkg-shlibdeps; the Qt SQL
# drivers are loaded at run time, so they are named here
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
configure_file(${QORVAN_DIST}/debian/conffiles.in ${CMAKE_BINARY_DIR}/debian/conffiles @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
include(CPack)

# ---- tests ----------------------------------------------------------------
# One installation into a scratch folder (DESTDIR, so that files with
# absolute destinations such as /etc/vorlen stay inside it too), shared by
# the checks that follow.
set(QORVAN_TEST_DESTDIR ${CMAKE_BINARY_DIR}/install-test)
add_test(NAME install_tree COMMAND ${CMAKE_COMMAND} -DDESTDIR=${QORVAN_TEST_DESTDIR} -DBUILD=${CMAKE_BINARY_DIR}
  -P ${QORVAN_DIST}/tests/install_tree.cmake)
set_tests_properties(install_tree PROPERTIES FIXTURES_SETUP installed LABELS install)
foreach(check files start validate)
  add_test(NAME install_${check} COMMAND ${QORVAN_DIST}/tests/install_${check}.sh ${QORVAN_TEST_DESTDIR}${CMAKE_INSTALL_PREFIX}
    ${CMAKE_INSTALL_BINDIR} ${QORVAN_INSTALL_PRIVATE_LIBDIR} ${CMAKE_INSTALL_LIBDIR} ${CMAKE_INSTALL_DATADIR}
    ${CMAKE_INSTALL_MANDIR} ${CMAKE_INSTALL_INCLUDEDIR} ${QORVAN_TEST_DESTDIR}${CMAKE_INSTALL_FULL_SYSCONFDIR})
  set_tests_properties(install_${check} PROPERTIES FIXTURES_REQUIRED installed LABELS install TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
# the package from a clean configuration of the tree, as scripts/package.sh makes it
add_test(NAME package_deb COMMAND ${QORVAN_DIST}/tests/package_deb.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/package-test)
set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 1500)
