-- A few days of messages in the demo office; two are still unread for admin.
INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content, Readed) VALUES
  ('2026-12-07 08:42:10', 'zhangli', 'wangqiang', 'HD2611 款的面料今天下午到厂，请安排裁床。', 1),
  ('2026-12-07 09:05:33', 'wangqiang', 'zhangli', '收到，明天上午开裁。', 1),
  ('2026-12-07 10:17:48', 'wangqiang', 'chenfang', 'HD2611 先裁 S、M 两个码，每码 300 件。', 1),
  ('2026-12-08 14:30:02', 'chenfang', 'wangqiang', '第一床已裁完，扎号 1-24，请打印工票。', 1),
  ('2026-12-09 16:11:25', 'liuyan', 'zhangli', '辅料"四合扣"库存只剩 2000 套; 请尽快下采购单。', 0),
  ('2026-12-10 11:03:56', 'zhoujie', 'admin', '本月应收账款汇总已做好，请在系统里查看。', 0),
  ('2026-12-10 17:45:19', 'sunmei', 'admin', '11 月份考勤数据已导入，明天开始计算工资。', 0);
